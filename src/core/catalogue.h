// Deprecated forwarding header: include "lumetra/cfop/catalogue.h" (<lumetra/cfop/catalogue.h>)
// instead. The old path core/catalogue.h keeps working for one release, then goes.
#pragma once

#include "lumetra/cfop/catalogue.h"
