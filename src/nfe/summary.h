// Deprecated forwarding header: include "lumetra/nfe/summary.h" (<lumetra/nfe/summary.h>)
// instead. The old path nfe/summary.h keeps working for one release, then goes.
#pragma once

#include "lumetra/nfe/summary.h"
