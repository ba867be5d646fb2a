#pragma once

// The transport's failure type lives with the HTTP client; calls of CrmApi raise it unchanged.
#include "core/http/network_error.h"
