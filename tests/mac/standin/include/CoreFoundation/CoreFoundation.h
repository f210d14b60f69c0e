#pragma once

#include "CFArray.h"
#include "CFBase.h"
#include "CFDictionary.h"
#include "CFError.h"
#include "CFNumber.h"
#include "CFString.h"
#include "CFURL.h"
