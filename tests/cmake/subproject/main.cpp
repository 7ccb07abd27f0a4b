// Prints what the core answers for one code, for the test to compare.
#include "lumetra/cfop/search.h"

#include <iostream>

int main()
{
    std::cout << cfop::SearchCode("5102", U',', U'.').text << '\n';
}
