// Times the code search on its three kinds of input, and the catalogue lookup it relies on.
#include "core/catalogue.h"
#include "core/search.h"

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

} // namespace
