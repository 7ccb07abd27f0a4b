// Prints what the library answers, for the install test to compare.
#include "describe.h"

#include <iostream>

int main()
{
    std::cout << Describe("5102") << '\n'
              << Describe("5100") << '\n'
              << Describe("x") << '\n'
              << CatalogueSummary() << '\n'
              << CheckSummary() << '\n';
}
