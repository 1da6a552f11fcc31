#include "SmartBitmap.h"

#include <shlwapi.h>
#include <wincodec.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

using namespace Gdiplus;

namespace {
ULONG_PTR Start_Gdiplus()
{
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    if (GdiplusStartup(&token, &input, nullptr) != Ok)
        return 0;
    return token;
}
}

SmartBitmap::SmartBitmap() : m_token(Start_Gdiplus()) {}

SmartBitmap::~SmartBitmap()
{
    Release_Image();
    if (m_token)
        GdiplusShutdown(m_token);
}

void SmartBitmap::Startup()
{
    // a holder that still runs GDI+ keeps its one start-up
    if (m_token)
        return;
    m_token = Start_Gdiplus();
    m_cacheBuffer = nullptr;
    m_cached = nullptr;
    m_cacheSurface = nullptr;
}

void SmartBitmap::Shutdown()
{
    if (!m_token)
        return;
    // no GDI+ object may outlive the GDI+ it was made under, and this token may be the
    // process's last: the image goes with its cache, and a Startup begins empty
    Release_Image();
    GdiplusShutdown(m_token);
    m_token = 0;
}

void SmartBitmap::Release_Cache()
{
    delete m_cacheSurface;
    delete m_cacheBuffer;
    delete m_cached;
    m_cacheSurface = nullptr;
    m_cacheBuffer = nullptr;
    m_cached = nullptr;
}

void SmartBitmap::Release_Image()
{
    // GDI+ objects must go while GDI+ still runs: after a Shutdown, start it once more
    if (!m_token && (m_image || m_cacheBuffer || m_cached || m_cacheSurface))
        m_token = Start_Gdiplus();
    // the cached copy shows the image it was made from
    Release_Cache();
    delete m_image;
    m_image = nullptr;
    if (m_block) {
        ::GlobalUnlock(m_block);
        ::GlobalFree(m_block);
        m_block = nullptr;
    }
}

void SmartBitmap::Release()
{
    Release_Image();
}

namespace {
// A picture of the resources, known by its module, id and type.
struct Resource_Name {
    HMODULE module;
    UINT id;
    std::wstring type;
    bool operator<(const Resource_Name &other) const
    {
        return std::tie(module, id, type) < std::tie(other.module, other.id, other.type);
    }
};

Resource_Name Name_Of(HMODULE module, UINT id, const wchar_t *type)
{
    std::wstring type_name = IS_INTRESOURCE(type) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(type))
                                                  : std::wstring(type ? type : L"");
    return {module, id, type_name};
}

// Every picture of the resources is decoded once: the pages and their controls load the
// same faces many times over, and a copy of the pixels costs a fraction of a decode. The
// decoded pictures are kept for the life of the process, with their GDI+ start-up, so
// none outlives the GDI+ it was made under.
std::mutex &Decoded_Lock()
{
    static std::mutex lock;
    return lock;
}

std::map<Resource_Name, SmartBitmap *> &Decoded()
{
    static auto *decoded = new std::map<Resource_Name, SmartBitmap *>;
    return *decoded;
}
}

bool SmartBitmap::LoadFromResource(UINT id, const wchar_t *type, HMODULE module)
{
    const Resource_Name name = Name_Of(module, id, type);
    {
        std::lock_guard<std::mutex> held(Decoded_Lock());
        auto known = Decoded().find(name);
        if (known != Decoded().end()) {
            CopyFrom(*known->second);
            if (!IsEmpty())
                return true;
        }
    }
    if (!Decode_Resource(id, type, module))
        return false;
    auto *kept = new SmartBitmap;
    kept->CopyFrom(*this);
    std::lock_guard<std::mutex> held(Decoded_Lock());
    if (kept->IsEmpty() || !Decoded().emplace(name, kept).second)
        delete kept;
    return true;
}

bool SmartBitmap::Decode_Resource(UINT id, const wchar_t *type, HMODULE module)
{
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found)
        return false;
    DWORD size = ::SizeofResource(module, found);
    if (size == 0)
        return false;
    HGLOBAL loaded = ::LoadResource(module, found);
    const void *bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes)
        return false;
    return LoadFromMemory(bytes, size);
}

namespace {
const CLSID Png_Decoder = {0x389ea17b, 0x5078, 0x4cde, {0xb6, 0xef, 0x25, 0xc1, 0x51, 0x75, 0xc7, 0x51}};
const GUID Pixels_32_Bgra = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0f}};
const BYTE Png_Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The imaging library's PNG decoder, taken once from the system's own library: GDI+ looks
// for a decoder among every one registered, in the registry, at each picture it decodes,
// and the program decodes dozens before its window shows. Null when it cannot be had.
IClassFactory *Png_Decoders()
{
    static IClassFactory *const factory = [] {
        IClassFactory *made = nullptr;
        HMODULE codecs = ::LoadLibraryExW(L"windowscodecs.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        using Get_Class = HRESULT(WINAPI *)(REFCLSID, REFIID, void **);
        auto get = codecs ? reinterpret_cast<Get_Class>(
                                reinterpret_cast<void (*)()>(::GetProcAddress(codecs, "DllGetClassObject")))
                          : nullptr;
        if (!get || FAILED(get(Png_Decoder, IID_IClassFactory, reinterpret_cast<void **>(&made))))
            made = nullptr;
        return made;
    }();
    return factory;
}

template <class Interface> struct Held {
    Interface *pointer = nullptr;
    ~Held()
    {
        if (pointer)
            pointer->Release();
    }
};

// A PNG of 8-bit RGBA pixels decoded by the PNG decoder itself into a bitmap of its own;
// null for any other picture, which GDI+ then decodes
Bitmap *Decode_Png(IStream *stream, const void *bytes, UINT size)
{
    IClassFactory *decoders = Png_Decoders();
    if (!decoders || size < sizeof Png_Signature || memcmp(bytes, Png_Signature, sizeof Png_Signature) != 0)
        return nullptr;
    Held<IWICBitmapDecoder> decoder;
    Held<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    GUID format = {};
    if (FAILED(decoders->CreateInstance(nullptr, __uuidof(IWICBitmapDecoder),
                                        reinterpret_cast<void **>(&decoder.pointer))) ||
        FAILED(decoder.pointer->Initialize(stream, WICDecodeMetadataCacheOnDemand)) ||
        FAILED(decoder.pointer->GetFrame(0, &frame.pointer)) || FAILED(frame.pointer->GetSize(&width, &height)) ||
        FAILED(frame.pointer->GetPixelFormat(&format)) || format != Pixels_32_Bgra || width == 0 || height == 0 ||
        width > 16384 || height > 16384)
        return nullptr;
    // GDI+'s 32-bit ARGB is the decoder's BGRA in memory, unpremultiplied as both are
    auto *image = new Bitmap(static_cast<INT>(width), static_cast<INT>(height), PixelFormat32bppARGB);
    Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    BitmapData pixels = {};
    bool decoded = image->GetLastStatus() == Ok &&
                   image->LockBits(&all, ImageLockModeWrite, PixelFormat32bppARGB, &pixels) == Ok;
    if (decoded) {
        decoded = pixels.Stride > 0 &&
                  SUCCEEDED(frame.pointer->CopyPixels(nullptr, static_cast<UINT>(pixels.Stride),
                                                      static_cast<UINT>(pixels.Stride) * height,
                                                      static_cast<BYTE *>(pixels.Scan0)));
        image->UnlockBits(&pixels);
    }
    if (!decoded) {
        delete image;
        return nullptr;
    }
    return image;
}
}

bool SmartBitmap::LoadFromMemory(const void *bytes, UINT size)
{
    Release_Image();
    if (!bytes || size == 0)
        return false;
    {
        // the bytes stay the caller's: the decoder reads them once, here
        IStream *png = ::SHCreateMemStream(static_cast<const BYTE *>(bytes), size);
        Bitmap *decoded = png ? Decode_Png(png, bytes, size) : nullptr;
        if (png)
            png->Release();
        if (decoded) {
            m_image = decoded;
            return true;
        }
    }
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return false;
    void *copy = ::GlobalLock(block);
    if (!copy) {
        ::GlobalFree(block);
        return false;
    }
    memcpy(copy, bytes, size);
    IStream *stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(block, FALSE, &stream)) || !stream) {
        ::GlobalUnlock(block);
        ::GlobalFree(block);
        return false;
    }
    Bitmap *image = Bitmap::FromStream(stream);
    stream->Release();
    if (!image || image->GetLastStatus() != Ok) {
        delete image;
        ::GlobalUnlock(block);
        ::GlobalFree(block);
        return false;
    }
    m_image = image;
    m_block = block;
    return true;
}

void SmartBitmap::CopyFrom(const SmartBitmap &source)
{
    if (!source.m_image || &source == this)
        return;
    // a clone may go on decoding from the source's stream, which the source frees: the
    // copy takes the pixels into memory of its own
    UINT width = source.m_image->GetWidth(), height = source.m_image->GetHeight();
    Bitmap *copy = new Bitmap(static_cast<INT>(width), static_cast<INT>(height), PixelFormat32bppARGB);
    bool copied = copy->GetLastStatus() == Ok;
    if (copied) {
        Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
        BitmapData from = {}, to = {};
        copied = source.m_image->LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &from) == Ok;
        if (copied) {
            if (copy->LockBits(&all, ImageLockModeWrite, PixelFormat32bppARGB, &to) == Ok) {
                for (UINT row = 0; row < height; ++row)
                    memcpy(static_cast<BYTE *>(to.Scan0) + row * to.Stride,
                           static_cast<const BYTE *>(from.Scan0) + row * from.Stride, width * 4);
                copy->UnlockBits(&to);
            } else {
                copied = false;
            }
            source.m_image->UnlockBits(&from);
        }
    }
    // the held image and its bytes go, whether or not the copy succeeded
    Release_Image();
    if (copied) {
        m_image = copy;
    } else {
        delete copy;
    }
}

int SmartBitmap::GetWidth() const
{
    return m_image ? static_cast<int>(m_image->GetWidth()) : 0;
}

int SmartBitmap::GetHeight() const
{
    return m_image ? static_cast<int>(m_image->GetHeight()) : 0;
}

HBITMAP SmartBitmap::GetHBitmap() const
{
    if (!m_image)
        return nullptr;
    HBITMAP bitmap = nullptr;
    if (m_image->GetHBITMAP(Color(0), &bitmap) != Ok)
        return nullptr;
    return bitmap;
}

void SmartBitmap::Draw(Graphics &graphics, int x, int y)
{
    if (m_image)
        graphics.DrawImage(m_image, x, y, GetWidth(), GetHeight());
}

void SmartBitmap::Draw(Graphics &graphics)
{
    Draw(graphics, 0, 0);
}

void SmartBitmap::DrawStretched(RECT rect, CDC *dc)
{
    DrawStretched(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, dc);
}

void SmartBitmap::DrawStretched(int x, int y, int cx, int cy, CDC *dc)
{
    if (!m_image || !dc)
        return;
    Graphics graphics(dc->m_hDC);
    graphics.DrawImage(m_image, x, y, cx, cy);
}

void SmartBitmap::Draw(int x, int y, CDC *dc)
{
    if (!m_image || !dc)
        return;
    Graphics graphics(dc->m_hDC);
    Draw(graphics, x, y);
}

void SmartBitmap::DrawScrolled(int, int, int offset, HDC dc, ARGB colour)
{
    if (!m_image || !dc)
        return;
    Graphics graphics(dc);
    int width = GetWidth(), height = GetHeight();
    SolidBrush fill{Color(colour)};
    graphics.FillRectangle(&fill, 0, 0, width, height);
    graphics.DrawImage(m_image, Rect(0, 0, width, height), offset, 0, width, height, UnitPixel);
}

void SmartBitmap::DrawFaded(int x, int y, CDC *dc, int percent)
{
    if (!m_image || !dc)
        return;
    Graphics graphics(dc->m_hDC);
    ColorMatrix matrix = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}}};
    matrix.m[3][3] = static_cast<REAL>(100 - percent) / 100.0f;
    ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix, ColorMatrixFlagsDefault, ColorAdjustTypeBitmap);
    graphics.SetCompositingQuality(CompositingQualityHighSpeed);
    int width = GetWidth(), height = GetHeight();
    graphics.DrawImage(m_image, Rect(x, y, width, height), 0, 0, width, height, UnitPixel, &attributes);
}

void SmartBitmap::DrawGreyed(int x, int y, CDC *dc)
{
    if (!m_image || !dc)
        return;
    Graphics graphics(dc->m_hDC);
    // brightness by the eye's weights, then half-way to white; the alpha stays as it is, so
    // a face painted again over itself looks the same
    const REAL keep = 0.5f, lift = 0.5f;
    ColorMatrix matrix = {{{0.299f * keep, 0.299f * keep, 0.299f * keep, 0, 0},
                           {0.587f * keep, 0.587f * keep, 0.587f * keep, 0, 0},
                           {0.114f * keep, 0.114f * keep, 0.114f * keep, 0, 0},
                           {0, 0, 0, 1, 0},
                           {lift, lift, lift, 0, 1}}};
    ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix, ColorMatrixFlagsDefault, ColorAdjustTypeBitmap);
    int width = GetWidth(), height = GetHeight();
    graphics.DrawImage(m_image, Rect(x, y, width, height), 0, 0, width, height, UnitPixel, &attributes);
}

void SmartBitmap::Build_Cache(int x, int y, const RECT &area, Graphics &target)
{
    m_cacheBuffer = new Bitmap(area.right - area.left, area.bottom - area.top, PixelFormat32bppARGB);
    m_cacheSurface = new Graphics(m_cacheBuffer);
    Draw(*m_cacheSurface, x, y);
    m_cached = new CachedBitmap(m_cacheBuffer, &target);
}

void SmartBitmap::DrawCached(int x, int y, CDC *dc, RECT area)
{
    if (!m_image || !dc)
        return;
    Graphics target(dc->m_hDC);
    if (!m_cacheBuffer)
        Build_Cache(x, y, area, target);
    if (target.DrawCachedBitmap(m_cached, 0, 0) != Ok) {
        // the cached picture no longer fits the display: make it again, once
        Release_Cache();
        Build_Cache(x, y, area, target);
        target.DrawCachedBitmap(m_cached, 0, 0);
    }
}
