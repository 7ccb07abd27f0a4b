// Deprecated forwarding header: include "lumetra/cfop/utf8.h" (<lumetra/cfop/utf8.h>)
// instead. The old path core/utf8.h keeps working for one release, then goes.
#pragma once

#include "lumetra/cfop/utf8.h"
