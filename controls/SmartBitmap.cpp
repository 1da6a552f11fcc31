#include "SmartBitmap.h"

#include <shlwapi.h>
#include <wincodec.h>

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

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
    m_across = nullptr;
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
    delete m_across;
    m_cacheSurface = nullptr;
    m_cacheBuffer = nullptr;
    m_cached = nullptr;
    m_across = nullptr;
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
    m_pending = {};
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
// A picture of the resources, known by its module and its entry there.
using Resource_Name = std::pair<HMODULE, HRSRC>;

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

const BYTE Png_Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The size a PNG's header chunk gives (the signature, the chunk's length 13 and "IHDR",
// then the width and the height, big-endian); false for bytes that are no whole PNG header
bool Png_Size(const BYTE *bytes, DWORD size, int &width, int &height)
{
    const BYTE header[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (size < 33 || memcmp(bytes, Png_Signature, sizeof Png_Signature) != 0 ||
        memcmp(bytes + 8, header, sizeof header) != 0)
        return false;
    auto big_endian = [&](int at) {
        return (static_cast<DWORD>(bytes[at]) << 24) | (static_cast<DWORD>(bytes[at + 1]) << 16) |
               (static_cast<DWORD>(bytes[at + 2]) << 8) | bytes[at + 3];
    };
    const DWORD wide = big_endian(16), high = big_endian(20);
    if (wide == 0 || high == 0 || wide > 16384 || high > 16384)
        return false;
    width = static_cast<int>(wide);
    height = static_cast<int>(high);
    return true;
}
}

bool SmartBitmap::LoadFromResource(UINT id, const wchar_t *type, HMODULE module)
{
    Release_Image();
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found)
        return false;
    {
        std::lock_guard<std::mutex> held(Decoded_Lock());
        auto known = Decoded().find({module, found});
        if (known != Decoded().end()) {
            CopyFrom(*known->second);
            if (!IsEmpty())
                return true;
        }
    }
    // a PNG is only measured now; its pixels are decoded when the picture is first used
    const DWORD size = ::SizeofResource(module, found);
    HGLOBAL loaded = size ? ::LoadResource(module, found) : nullptr;
    const auto *bytes = loaded ? static_cast<const BYTE *>(::LockResource(loaded)) : nullptr;
    Pending pending = {module, found, 0, 0};
    if (bytes && Png_Size(bytes, size, pending.width, pending.height)) {
        m_pending = pending;
        return true;
    }
    return Decode_Resource(module, found);
}

void SmartBitmap::Decode_Pending()
{
    const Pending pending = m_pending;
    m_pending = {};
    if (!pending.resource)
        return;
    {
        // another holder of the same picture may have decoded it meanwhile
        std::lock_guard<std::mutex> held(Decoded_Lock());
        auto known = Decoded().find({pending.module, pending.resource});
        if (known != Decoded().end()) {
            CopyFrom(*known->second);
            if (m_image)
                return;
        }
    }
    Decode_Resource(pending.module, pending.resource);
}

Gdiplus::Bitmap *SmartBitmap::Image() const
{
    if (!m_image && m_pending.resource)
        const_cast<SmartBitmap *>(this)->Decode_Pending();
    return m_image;
}

bool SmartBitmap::Decode_Resource(HMODULE module, HRSRC resource)
{
    DWORD size = ::SizeofResource(module, resource);
    if (size == 0)
        return false;
    HGLOBAL loaded = ::LoadResource(module, resource);
    const void *bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes || !LoadFromMemory(bytes, size))
        return false;
    auto *kept = new SmartBitmap;
    kept->CopyFrom(*this);
    std::lock_guard<std::mutex> held(Decoded_Lock());
    if (kept->IsEmpty() || !Decoded().emplace(Resource_Name{module, resource}, kept).second)
        delete kept;
    return true;
}

namespace {
const CLSID Png_Decoder = {0x389ea17b, 0x5078, 0x4cde, {0xb6, 0xef, 0x25, 0xc1, 0x51, 0x75, 0xc7, 0x51}};
const GUID Pixels_32_Bgra = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0f}};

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
    if (&source == this)
        return;
    if (!source.m_image && source.m_pending.resource) {
        // not decoded yet: the copy decodes the same picture at its own first use
        const Pending pending = source.m_pending;
        Release_Image();
        m_pending = pending;
        return;
    }
    if (!source.m_image)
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
    return m_image ? static_cast<int>(m_image->GetWidth()) : m_pending.width;
}

int SmartBitmap::GetHeight() const
{
    return m_image ? static_cast<int>(m_image->GetHeight()) : m_pending.height;
}

HBITMAP SmartBitmap::GetHBitmap(ARGB background) const
{
    Bitmap *image = Image();
    if (!image)
        return nullptr;
    HBITMAP bitmap = nullptr;
    if (image->GetHBITMAP(Color(background), &bitmap) != Ok)
        return nullptr;
    return bitmap;
}

void SmartBitmap::Draw(Graphics &graphics, int x, int y)
{
    if (Bitmap *image = Image())
        graphics.DrawImage(image, x, y, GetWidth(), GetHeight());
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
    Bitmap *image = Image();
    if (!image || !dc)
        return;
    Graphics graphics(dc->m_hDC);
    graphics.DrawImage(image, x, y, cx, cy);
}

void SmartBitmap::Draw(int x, int y, CDC *dc)
{
    Bitmap *image = Image();
    if (!image || !dc)
        return;
    Graphics graphics(dc->m_hDC);
    Draw(graphics, x, y);
}

void SmartBitmap::DrawScrolled(int, int, int offset, HDC dc, ARGB colour)
{
    Bitmap *image = Image();
    if (!image || !dc)
        return;
    Graphics graphics(dc);
    int width = GetWidth(), height = GetHeight();
    SolidBrush fill{Color(colour)};
    graphics.FillRectangle(&fill, 0, 0, width, height);
    graphics.DrawImage(image, Rect(0, 0, width, height), offset, 0, width, height, UnitPixel);
}

void SmartBitmap::DrawFaded(int x, int y, CDC *dc, int percent)
{
    Bitmap *image = Image();
    if (!image || !dc)
        return;
    Graphics graphics(dc->m_hDC);
    ColorMatrix matrix = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}}};
    matrix.m[3][3] = static_cast<REAL>(100 - percent) / 100.0f;
    ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix, ColorMatrixFlagsDefault, ColorAdjustTypeBitmap);
    graphics.SetCompositingQuality(CompositingQualityHighSpeed);
    int width = GetWidth(), height = GetHeight();
    graphics.DrawImage(image, Rect(x, y, width, height), 0, 0, width, height, UnitPixel, &attributes);
}

void SmartBitmap::DrawGreyed(int x, int y, CDC *dc)
{
    Bitmap *image = Image();
    if (!image || !dc)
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
    graphics.DrawImage(image, Rect(x, y, width, height), 0, 0, width, height, UnitPixel, &attributes);
}

void SmartBitmap::Fill_Across(Graphics &graphics, int x, int y, int width)
{
    Bitmap *image = Image();
    if (!image || width <= 0)
        return;
    const int tile_width = GetWidth(), height = GetHeight();
    if (tile_width <= 0 || height <= 0)
        return;
    if (m_across && (static_cast<int>(m_across->GetWidth()) != width || m_acrossX != x || m_acrossY != y)) {
        delete m_across;
        m_across = nullptr;
    }
    if (!m_across) {
        auto *band = new Bitmap(width, height, PixelFormat32bppARGB);
        Rect all(0, 0, width, height), whole(0, 0, tile_width, height);
        BitmapData from = {}, to = {};
        bool made = band->GetLastStatus() == Ok &&
                    image->LockBits(&whole, ImageLockModeRead, PixelFormat32bppARGB, &from) == Ok;
        if (made) {
            made = band->LockBits(&all, ImageLockModeWrite, PixelFormat32bppARGB, &to) == Ok;
            if (made) {
                // the brush's pixel at (x + i, y + k) is the picture's at those, each modulo its size
                auto wrap = [](int value, int size) { return ((value % size) + size) % size; };
                for (int k = 0; k < height; ++k) {
                    const auto *source = reinterpret_cast<const UINT32 *>(static_cast<const BYTE *>(from.Scan0) +
                                                                          wrap(y + k, height) * from.Stride);
                    auto *row = reinterpret_cast<UINT32 *>(static_cast<BYTE *>(to.Scan0) + k * to.Stride);
                    for (int i = 0, column = wrap(x, tile_width); i < width; ++i, column = (column + 1) % tile_width)
                        row[i] = source[column];
                }
                band->UnlockBits(&to);
            }
            image->UnlockBits(&from);
        }
        if (!made) {
            delete band;
            TextureBrush brush(image);
            graphics.FillRectangle(&brush, x, y, width, height);
            return;
        }
        m_across = band;
        m_acrossX = x;
        m_acrossY = y;
    }
    graphics.DrawImage(m_across, x, y, width, height);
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
    Bitmap *image = Image();
    if (!image || !dc)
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
