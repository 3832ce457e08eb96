// Reads string-table blocks and dialog templates of one exact language out of a module, the way
// the resource compiler laid them down, so that the tests see what the program will load.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace qlres {

// The raw bytes of a resource in exactly this language (no fallback), or nullopt.
std::optional<std::vector<unsigned char>> FindExact(HMODULE module, LPCWSTR type, LPCWSTR name,
                                                    LANGID lang);

// String `id` from the string table of `lang`; nullopt when its block is missing or the entry is
// empty (the format cannot tell the two apart).
std::optional<std::wstring> LoadStringExact(HMODULE module, UINT id, LANGID lang);

// The ids of the non-empty strings in the block that holds `id`.
std::vector<UINT> StringIdsInBlock(HMODULE module, UINT id, LANGID lang);

struct DialogItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    int id = 0;              // as the dialog manager sees it: 16 bits sign-extended for DIALOG
    std::wstring className;  // predefined classes by their names in upper case ("BUTTON", ...)
    std::wstring text;       // an ordinal title (an icon's resource id) as "#<n>"
};

struct Dialog {
    bool extended = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring menu, className, caption;
    WORD pointSize = 0;
    std::wstring faceName;
    std::vector<DialogItem> items;
};

// Parses a DLGTEMPLATE or DLGTEMPLATEEX; nullopt when the bytes run out or do not fit.
std::optional<Dialog> ParseDialog(const std::vector<unsigned char>& bytes);

// UTF-16 text for readable test messages.
std::string Narrow(const std::wstring& text);

}  // namespace qlres
