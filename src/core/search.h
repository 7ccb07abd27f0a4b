// Deprecated forwarding header: include "lumetra/cfop/search.h" (<lumetra/cfop/search.h>)
// instead. The old path core/search.h keeps working for one release, then goes.
#pragma once

#include "lumetra/cfop/search.h"
