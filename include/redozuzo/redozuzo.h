// The C API of libredozuzo. Valid C11 and C++20.
#pragma once

#include <redozuzo/Settings.h>
#include <redozuzo/channel/DvxCi.h>
#include <redozuzo/channel/PellAPI.h>
#include <redozuzo/channel/PellSecurity.h>
#include <redozuzo/commands/Blackbox.h>
#include <redozuzo/commands/HealthLog.h>
#include <redozuzo/commands/Scripting.h>
#include <redozuzo/commands/VirtualMedia.h>
#include <redozuzo/foundation/Base64.h>
#include <redozuzo/foundation/Credentials.h>
#include <redozuzo/foundation/DebugPrint.h>
#include <redozuzo/foundation/FileIo.h>
#include <redozuzo/foundation/HeapUtil.h>
#include <redozuzo/foundation/InitOnce.h>
#include <redozuzo/foundation/Obscure.h>
#include <redozuzo/foundation/RetCode.h>
#include <redozuzo/foundation/Util.h>
#include <redozuzo/hostapp/Components.h>
#include <redozuzo/hostapp/cextensions.h>
