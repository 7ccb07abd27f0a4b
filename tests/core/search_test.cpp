#include "core/search.h"
#include <gtest/gtest.h>
TEST(Search, Smoke)
{
    EXPECT_EQ(cfop::SearchCode("5102", ',', '.').text,
              "Venda de mercadoria adquirida ou recebida de terceiros");
    EXPECT_EQ(cfop::SearchCode("12a", ',', '.').text, "\"12a\" is an invalid float");
}
