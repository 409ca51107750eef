#pragma once
// Text between invmap's UTF-8 and Windows' UTF-16.

#include <string>
#include <string_view>

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view text);
