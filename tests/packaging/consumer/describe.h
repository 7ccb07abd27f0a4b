// The consumer's own interface: plain strings, so nothing of the CFOP library leaks through it.
#pragma once

#include <string>

std::string Describe(const std::string& code);
std::string CatalogueSummary();
std::string CheckSummary();
