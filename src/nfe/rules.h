// Deprecated forwarding header: include "lumetra/nfe/rules.h" (<lumetra/nfe/rules.h>)
// instead. The old path nfe/rules.h keeps working for one release, then goes.
#pragma once

#include "lumetra/nfe/rules.h"
