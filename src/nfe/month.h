// Deprecated forwarding header: include "lumetra/nfe/month.h" (<lumetra/nfe/month.h>)
// instead. The old path nfe/month.h keeps working for one release, then goes.
#pragma once

#include "lumetra/nfe/month.h"
