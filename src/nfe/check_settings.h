// Deprecated forwarding header: include "lumetra/nfe/check_settings.h" (<lumetra/nfe/check_settings.h>)
// instead. The old path nfe/check_settings.h keeps working for one release, then goes.
#pragma once

#include "lumetra/nfe/check_settings.h"
