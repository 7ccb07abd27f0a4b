// Deprecated forwarding header: include "lumetra/nfe/summary_format.h" (<lumetra/nfe/summary_format.h>)
// instead. The old path nfe/summary_format.h keeps working for one release, then goes.
#pragma once

#include "lumetra/nfe/summary_format.h"
