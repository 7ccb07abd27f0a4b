// Deprecated forwarding header: include "lumetra/cfop/word_search.h" (<lumetra/cfop/word_search.h>)
// instead. The old path core/word_search.h keeps working for one release, then goes.
#pragma once

#include "lumetra/cfop/word_search.h"
