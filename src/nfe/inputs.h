// Deprecated forwarding header: include "lumetra/nfe/inputs.h" (<lumetra/nfe/inputs.h>)
// instead. The old path nfe/inputs.h keeps working for one release, then goes.
#pragma once

#include "lumetra/nfe/inputs.h"
