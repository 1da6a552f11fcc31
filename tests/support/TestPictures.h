#pragma once
// PNG files and bytes for the tests: pictures a reader looks at beside the test, and
// encoded images that tests feed the image holder.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string>
#include <vector>

namespace TestPictures {
// the GDI+ PNG encoder; needs GDI+ started by the caller
inline bool Png_Encoder(CLSID &encoder)
{
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<BYTE> buffer(size);
    auto *encoders = reinterpret_cast<Gdiplus::ImageCodecInfo *>(buffer.data());
    if (size == 0 || Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok)
        return false;
    for (UINT index = 0; index < count; ++index)
        if (std::wstring(encoders[index].MimeType) == L"image/png") {
            encoder = encoders[index].Clsid;
            return true;
        }
    return false;
}

// needs GDI+ started by the caller
inline bool Save(Gdiplus::Image &image, const std::wstring &path)
{
    CLSID encoder;
    return Png_Encoder(encoder) && image.Save(path.c_str(), &encoder, nullptr) == Gdiplus::Ok;
}

// The window's client area as the screen shows it now; starts GDI+ for itself.
inline bool Save_Client(HWND window, const std::wstring &path)
{
    ULONG_PTR token;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    RECT client;
    ::GetClientRect(window, &client);
    HDC screen = ::GetDC(window);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    bool saved = false;
    {
        Gdiplus::Bitmap image(bitmap, nullptr);
        saved = Save(image, path);
    }
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(window, screen);
    Gdiplus::GdiplusShutdown(token);
    return saved;
}
}
