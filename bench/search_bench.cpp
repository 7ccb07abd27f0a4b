// Times the code search on its three kinds of input, the catalogue lookup it relies on, and the
// lookups of each edition on a date.
#include "lumetra/cfop/catalogue.h"
#include "lumetra/cfop/edition.h"
#include "lumetra/cfop/search.h"

#include <benchmark/benchmark.h>

#include <string_view>

namespace {

void SearchText(benchmark::State& state, std::string_view text)
{
    for (auto _ : state) {
        auto outcome = cfop::SearchCode(text, U',', U'.');
        benchmark::DoNotOptimize(outcome);
    }
}

// A code of the catalogue: conversion, lookup and the copy of its lookup text.
void BM_SearchValidCode(benchmark::State& state)
{
    SearchText(state, "5102");
}
BENCHMARK(BM_SearchValidCode);

// A number that is no code: "CFOP Invalida!".
void BM_SearchInvalidNumber(benchmark::State& state)
{
    SearchText(state, "9999");
}
BENCHMARK(BM_SearchInvalidNumber);

// A text that is no number: the failure message is built, no exception is thrown.
void BM_SearchFailingText(benchmark::State& state)
{
    SearchText(state, "12a");
}
BENCHMARK(BM_SearchFailingText);

void BM_FindLookupText(benchmark::State& state)
{
    double code = 5102;
    for (auto _ : state) {
        benchmark::DoNotOptimize(code);
        benchmark::DoNotOptimize(cfop::FindLookupText(code));
    }
}
BENCHMARK(BM_FindLookupText);

// A code's wording in force on a day, in each edition: 5102 (one wording) and 7667 (two).
void BM_FindWording(benchmark::State& state, const cfop::Edition& edition, int code)
{
    const cfop::Date day = std::chrono::year{2026} / 3 / 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(code);
        benchmark::DoNotOptimize(cfop::FindWording(edition, code, day));
    }
}
BENCHMARK_CAPTURE(BM_FindWording, window_5102, cfop::WindowEdition(), 5102);
BENCHMARK_CAPTURE(BM_FindWording, 2024_5102, cfop::Edition2024(), 5102);
BENCHMARK_CAPTURE(BM_FindWording, 2024_7667, cfop::Edition2024(), 7667);

// A heading with its place (the path in window, the official title in 2024).
void BM_FindHeading(benchmark::State& state, const cfop::Edition& edition)
{
    int number = 5100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(number);
        benchmark::DoNotOptimize(cfop::FindHeading(edition, number)->place);
    }
}
BENCHMARK_CAPTURE(BM_FindHeading, window, cfop::WindowEdition());
BENCHMARK_CAPTURE(BM_FindHeading, 2024, cfop::Edition2024());

} // namespace
