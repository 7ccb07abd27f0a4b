// Deprecated forwarding header: include "lumetra/nfe/amounts.h" (<lumetra/nfe/amounts.h>)
// instead. The old path nfe/amounts.h keeps working for one release, then goes.
#pragma once

#include "lumetra/nfe/amounts.h"
