// Screenshots, and what the screen shows where a window handle tells nothing (a box's icon).
#include "Driver.h"

namespace e2e {

bool SaveBmp(const std::string& path, RECT r) {
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(mem, old);
    BITMAPINFOHEADER bi = {};
    bi.biSize = sizeof bi;
    bi.biWidth = w;
    bi.biHeight = h;  // bottom-up, as BMP files store it
    bi.biPlanes = 1;
    bi.biBitCount = 24;
    bi.biCompression = BI_RGB;
    DWORD stride = ((DWORD)w * 3 + 3) & ~3u;
    std::vector<unsigned char> pixels((size_t)stride * h);
    int lines = GetDIBits(mem, bmp, 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&bi),
                          DIB_RGB_COLORS);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    if (lines != h) return false;
    BITMAPFILEHEADER bf = {};
    bf.bfType = 0x4D42;
    bf.bfOffBits = sizeof bf + sizeof bi;
    bf.bfSize = bf.bfOffBits + (DWORD)pixels.size();
    HANDLE f = CreateFileW(FromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    bool ok = WriteFile(f, &bf, sizeof bf, &n, nullptr) &&
              WriteFile(f, &bi, sizeof bi, &n, nullptr) &&
              WriteFile(f, pixels.data(), (DWORD)pixels.size(), &n, nullptr);
    CloseHandle(f);
    return ok;
}

RECT ScreenRect() {
    RECT r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return r;
}

// Screen pixels of a rectangle, 32 bits each, top-down.
std::vector<DWORD> GrabPixels(HDC src, int x, int y, int w, int h) {
    HDC mem = CreateCompatibleDC(src);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, src, x, y, SRCCOPY);
    GdiFlush();
    std::vector<DWORD> px((const DWORD*)bits, (const DWORD*)bits + (size_t)w * h);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    for (DWORD& d : px) d &= 0xFFFFFF;
    return px;
}

// Which of the system's four message-box icons the box shows ("hand", "question",
// "exclamation", "asterisk"), or "none". Icon handles mean nothing across processes, so the
// shown pixels are compared with each system icon drawn here on the same background.
std::string MessageBoxIcon(HWND box, std::string* detail) {
    HWND icon = nullptr;
    for (HWND c : AllChildren(box)) {
        if (lstrcmpiW(ClassOf(c).c_str(), L"Static") == 0 && IsWindowVisible(c) &&
            (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            icon = c;
        }
    }
    if (!icon) return "none";
    RECT r;
    GetWindowRect(icon, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return "none";
    // The box paints on its own thread, later on a busy machine: wait until something is drawn
    // where the icon goes (bounded; a box without an icon has no icon static at all).
    std::vector<DWORD> shown;
    DWORD bg = 0;
    WaitFor(
        [&] {
            RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            Sleep(200);
            HDC screen = GetDC(nullptr);
            shown = GrabPixels(screen, r.left, r.top, w, h);
            ReleaseDC(nullptr, screen);
            bg = shown[0];
            for (DWORD d : shown)
                if (d != bg) return true;
            return false;
        },
        g_timeoutMs);
    static const struct {
        const char* name;
        LPCWSTR id;
    } kIcons[] = {{"hand", IDI_HAND},
                  {"question", IDI_QUESTION},
                  {"exclamation", IDI_EXCLAMATION},
                  {"asterisk", IDI_ASTERISK}};
    std::string best = "none";
    size_t bestDiff = (size_t)-1, blank = 0;
    for (DWORD d : shown) blank += d != bg;
    char buf[256];
    std::string scores;
    for (const auto& k : kIcons) {
        HDC dc = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
        HGDIOBJ old = SelectObject(mem, bmp);
        HBRUSH brush = CreateSolidBrush(RGB((bg >> 16) & 0xFF, (bg >> 8) & 0xFF, bg & 0xFF));
        RECT all = {0, 0, w, h};
        FillRect(mem, &all, brush);
        DeleteObject(brush);
        DrawIconEx(mem, 0, 0, LoadIconW(nullptr, k.id), 0, 0, 0, nullptr,
                   DI_NORMAL | DI_DEFAULTSIZE);
        std::vector<DWORD> drawn = GrabPixels(mem, 0, 0, w, h);
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
        ReleaseDC(nullptr, dc);
        size_t diff = 0;
        for (size_t i = 0; i < drawn.size(); ++i) diff += drawn[i] != shown[i];
        snprintf(buf, sizeof buf, " %s:%u", k.name, (unsigned)diff);
        scores += buf;
        if (diff < bestDiff) {
            bestDiff = diff;
            best = k.name;
        }
    }
    snprintf(buf, sizeof buf, "icon %dx%d, %u pixels not background; differing pixels", w, h,
             (unsigned)blank);
    if (detail) *detail = buf + scores;
    if (blank == 0) return "none";
    // a match leaves at most a few anti-aliased pixels different
    if (bestDiff * 10 > blank) return "unknown";
    return best;
}

bool CmdScreenshot(const Args& a) {
    RECT r = ScreenRect();
    if (a.size() > 2 && a[2] == "frame") {
        HWND f = Frame();
        if (!f) return Fail("no frame");
        GetWindowRect(f, &r);
        RECT s = ScreenRect();
        IntersectRect(&r, &r, &s);
    }
    // Wine takes the foreground window's caption for inactive while its desktop has no X input
    // focus, which no window manager gives it here; on Windows the foreground window's caption
    // is drawn active, so it is asked to draw it so.
    if (HWND fg = GetForegroundWindow()) SendMessageW(fg, WM_NCACTIVATE, TRUE, 0);
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);  // the installer paints on its own thread
    if (!SaveBmp(a[1], r)) return Fail("cannot save %s", a[1].c_str());
    return true;
}

}  // namespace e2e
