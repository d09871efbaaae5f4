// Driver-visible, except the begin and end calls, which are the engine's own.
//
// The system configuration: the engine's start-up settings (search path,
// driver list, device list, default device, processor options) kept as
// token-value pairs. Begin fills it from built-in defaults, the VXENGINE_*
// environment variables, the "VxEngine" and "1.3.0" sections of
// "VxEngine.ini" and the engine's registry key, each source overriding the
// one before. The host may set entries afterwards.
#pragma once

#include "engine/core/VxTypes.h"
#include "engine/token/VxToken.h"
#include "engine/token/VxTokenValue.h"

// The search path used when nothing else sets one.
extern const char* const VX_SYSCONFIG_DEFAULT_PATH;
// The host layer's default device.
extern const char* const VX_SYSCONFIG_DEFAULT_DEVICE;
// The registry key read at begin (under HKEY_LOCAL_MACHINE).
extern const char* const VX_SYSCONFIG_REGISTRY_KEY;

// Fills the store. 0, or 0x1002 (after a failure report) when the store
// cannot be allocated. Begin again replaces the store.
vx_error VxSystemConfigBegin();
void VxSystemConfigEnd();

// Sets or replaces a text entry.
vx_error VxSystemConfigSetString(vx_token token, const char* text);
// Copies the entry's text into buffer (at most size - 1 characters and the
// terminator); the empty text when the entry is missing or null. Returns
// 0 when found, else 0x1002.
vx_error VxSystemConfigQueryString(vx_token token, char* buffer, vx_uint32 size);
vx_error VxSystemConfigSet(vx_token token, vx_value value);
vx_error VxSystemConfigQuery(vx_token token, vx_value* pvalue);

// kind REGISTRY_STR: every entry as a value of registry key first below
// the root key second (an HKEY; HKEY_LOCAL_MACHINE when null). kind
// INI_STR: every entry as a line of section second (a text) of the INI
// file first. Any other kind: a failure report and 0x1002.
vx_error VxSystemConfigSave(vx_token kind, const char* first, const void* second);

// Parses one "NAME=value" definition as the configuration reads it. On
// success stores the token and value; string texts are copied into
// strings (size bytes). *raw is set when a string-typed entry had no
// quoted value (its value is then null and the caller supplies the text).
vx_error VxSystemConfigParseLine(const char* line, vx_token* ptoken, vx_value* pvalue, char* strings, vx_uint32 size,
                                 bool* raw);
