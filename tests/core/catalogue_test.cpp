#include "cfop_data.h"
#include "core/catalogue.h"
#include <gtest/gtest.h>
TEST(Catalogue, Smoke)
{
    for (const auto& l : ReadCatalogueData())
        EXPECT_EQ(cfop::FindLookupText(l.code), l.text);
}
