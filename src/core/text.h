// Deprecated forwarding header: include "lumetra/cfop/text.h" (<lumetra/cfop/text.h>)
// instead. The old path core/text.h keeps working for one release, then goes.
#pragma once

#include "lumetra/cfop/text.h"
