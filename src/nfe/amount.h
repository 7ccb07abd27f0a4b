// Deprecated forwarding header: include "lumetra/nfe/amount.h" (<lumetra/nfe/amount.h>)
// instead. The old path nfe/amount.h keeps working for one release, then goes.
#pragma once

#include "lumetra/nfe/amount.h"
