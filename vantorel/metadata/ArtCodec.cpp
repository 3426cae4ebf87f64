// Decoding with a size bound, Lanczos-3 resampling and JPEG encoding: Qt and libjpeg-turbo only.
#include "metadata/Artwork.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// A fetched picture bigger than this on disk is not read at all.
constexpr qint64 MaxPictureBytes = 256LL * 1024 * 1024;
// Strength of the encoder's input smoothing when the setting asks for it (1 to 100).
constexpr int SmoothingFactor = 20;

// QImage::Format_RGB32 as bytes in memory, for libjpeg's extended colour spaces.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE Rgb32Space = JCS_EXT_BGRX;
// Libjpeg-turbo writes each pixel as four bytes in QImage's memory order, so it can fill RGB32
// scanlines directly; these offsets select the three colour bytes and skip the padding byte. The
// resampler filters all three channels the same way, so their order does not matter.
constexpr int ChannelOffset[3] = {0, 1, 2};
#else
constexpr J_COLOR_SPACE Rgb32Space = JCS_EXT_XRGB;
constexpr int ChannelOffset[3] = {1, 2, 3};
#endif

// libjpeg reports errors by calling back; we jump out instead of letting it exit.
struct JpegError {
    // Must be the first member: libjpeg hands back only the jpeg_error_mgr pointer, and the
    // handlers cast it to JpegError.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    // Filled by JpegErrorExit just before the jump, so the setjmp branch can copy it out.
    char message[JMSG_LENGTH_MAX];
    // Set by JpegEmitMessage and checked after decoding, because a premature end does not jump.
    int truncated;
};

// Called by libjpeg on a fatal error. It formats the message while the decoder state is still
// valid, then longjmps back to the setjmp in DecodeJpeg or CompressRgb32 instead of letting
// libjpeg exit the program.
void JpegErrorExit(j_common_ptr c)
{
    auto *e = reinterpret_cast<JpegError *>(c->err);
    (*c->err->format_message)(c, e->message);
    std::longjmp(e->jump, 1);
}

// Replaces libjpeg's default message output, so every warning and trace message is dropped except
// that a truncated stream is recorded.
void JpegEmitMessage(j_common_ptr c, int level)
{
    // A premature end is only a warning to libjpeg (it pads with grey); for us the file is broken.
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegError *>(c->err)->truncated = 1;
}

// JpegOtherColours tells ReadPicture to let Qt's reader decode the file instead.
enum JpegResult { JpegOk, JpegFailed, JpegTooLarge, JpegOtherColours };

// Plain function: nothing with a destructor lives across the setjmp.
JpegResult DecodeJpeg(const unsigned char *data, unsigned long size, QImage *out, char *message, int *w, int *h)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    err.pub.emit_message = JpegEmitMessage;
    err.truncated = 0;
    err.message[0] = 0;
    // Any libjpeg error after this point lands here with the formatted text. The error is reported
    // as a failure, not as a crash.
    if (setjmp(err.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        jpeg_destroy_decompress(&cinfo);
        return JpegFailed;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    // Reads only the header, so the size check below runs before any pixel memory is allocated.
    // The size is written to w and h first, so the too-large message can show it.
    jpeg_read_header(&cinfo, TRUE);
    *w = int(cinfo.image_width);
    *h = int(cinfo.image_height);
    if (qint64(cinfo.image_width) * qint64(cinfo.image_height) > MaxPicturePixels) {
        jpeg_destroy_decompress(&cinfo);
        return JpegTooLarge;
    }
    // CMYK and YCCK cannot be decoded straight to RGB32 here, so the header's colour space sends
    // them back to the caller.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&cinfo);
        return JpegOtherColours;
    }
    cinfo.out_color_space = Rgb32Space;
    // With the extended output space, each scanline is four bytes per pixel and matches QImage's
    // layout row for row.
    jpeg_start_decompress(&cinfo);
    *out = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    if (out->isNull()) {
        std::snprintf(message, JMSG_LENGTH_MAX, "out of memory");
        jpeg_destroy_decompress(&cinfo);
        return JpegFailed;
    }
    // Decodes one row at a time straight into the image memory, so no separate buffer is needed.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // libjpeg pads a cut-off stream with grey and finishes normally, so the warning flag is the
    // only sign that the picture is broken.
    if (err.truncated) {
        std::snprintf(message, JMSG_LENGTH_MAX, "the picture data end early");
        return JpegFailed;
    }
    return JpegOk;
}

// Plain function, as DecodeJpeg. *buffer is malloc'd by libjpeg; the caller frees it.
bool CompressRgb32(const QImage *img, int quality, int smoothing, unsigned char **buffer, unsigned long *size,
                   char *message)
{
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    err.message[0] = 0;
    // A libjpeg error jumps here after jpeg_mem_dest may already have allocated *buffer, and
    // EncodeJpeg frees it either way.
    if (setjmp(err.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = JDIMENSION(img->width());
    cinfo.image_height = JDIMENSION(img->height());
    // Four components match Rgb32Space: libjpeg ignores the padding byte of each pixel.
    cinfo.input_components = 4;
    cinfo.in_color_space = Rgb32Space;
    // jpeg_set_defaults derives its choices from in_color_space, so that must be set first.
    // Quality and smoothing come after it, because the defaults would overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.smoothing_factor = smoothing;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(img->constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// Gives an RGB32 copy. Pixels with alpha are painted over white, so transparent areas of a PNG or
// GIF turn white instead of black in the JPEG. A null result means the new image could not be
// allocated.
QImage OnWhite(const QImage &img)
{
    if (!img.hasAlphaChannel())
        return img.convertToFormat(QImage::Format_RGB32);
    QImage flat(img.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return flat;
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, img);
    p.end();
    return flat;
}

QString TooLarge(int w, int h)
{
    return QCoreApplication::translate("ArtCodec", "картинка слишком велика: %1 × %2 точек, выберите картинку меньшего размера").arg(w).arg(h);
}

// Lanczos-3: sinc(x) * sinc(x / 3) within |x| < 3.
double Lanczos3(double x)
{
    // Near zero the formula is 0/0, so the limit value 1 is returned.
    x = std::fabs(x);
    if (x < 1e-8)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    // Same as sin(πx)/(πx) · sin(πx/3)/(πx/3), with the two factors of π·x merged into one
    // division.
    const double px = M_PI * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// Weights of the source pixels for each destination pixel along one axis. When shrinking,
// the kernel is stretched by the factor so every source pixel contributes.
struct Taps {
    // For destination pixel i, count[i] source pixels are used, starting at start[i].
    std::vector<int> start, count;
    std::vector<float> weight; // stride entries per destination pixel
    int stride = 0;
};

// For shrinking 1000 → 500: scale = 2, stretch = 2, support = 6 source pixels, stride = 14. Pixel
// 0 has center 1.0, lo = max(0, floor(-4.5)) = 0 and hi = floor(7.5) = 7, so it uses 7 taps. For
// enlarging 100 → 200: stretch = 1 and support = 3. Pixel 10 has center 5.25, so it reads source
// pixels 2 to 7.
Taps MakeTaps(int srcLen, int dstLen)
{
    Taps t;
    const double scale = double(srcLen) / double(dstLen);
    const double stretch = std::max(1.0, scale);
    const double support = 3.0 * stretch;
    // An upper bound on the taps that fit in the window, with room for rounding at both ends; n is
    // capped at it, so the weight rows never overlap.
    t.stride = int(std::ceil(support)) * 2 + 2;
    t.start.resize(size_t(dstLen));
    t.count.resize(size_t(dstLen));
    t.weight.assign(size_t(dstLen) * size_t(t.stride), 0.0f);
    std::vector<double> w(size_t(t.stride));
    for (int i = 0; i < dstLen; ++i) {
        const double center = (i + 0.5) * scale;
        // Adding 0.5 before floor rounds to the nearest pixel. Clamping to the image clips the
        // kernel at the edges, where fewer taps remain.
        const int lo = std::max(0, int(std::floor(center - support + 0.5)));
        const int hi = std::min(srcLen, int(std::floor(center + support + 0.5)));
        int n = std::min(hi - lo, t.stride);
        double sum = 0;
        for (int k = 0; k < n; ++k) {
            w[size_t(k)] = Lanczos3((lo + k + 0.5 - center) / stretch);
            sum += w[size_t(k)];
        }
        // Fallback: a single tap with weight 1 at lo.
        if (n <= 0 || std::fabs(sum) < 1e-12) { // cannot happen for sane sizes; nearest pixel then
            n = 1;
            w[0] = sum = 1.0;
        }
        t.start[size_t(i)] = lo;
        t.count[size_t(i)] = n;
        // Dividing by the sum makes each pixel's weights add up to 1, so flat areas keep their
        // brightness even where the kernel was clipped at an edge.
        for (int k = 0; k < n; ++k)
            t.weight[size_t(i) * size_t(t.stride) + size_t(k)] = float(w[size_t(k)] / sum);
    }
    return t;
}

// Three channels per pixel, each at pixel * step + offset[c] of its row.
template <class T>
struct Plane {
    // Either RGB32 bytes (step 4, ChannelOffset) or the packed float intermediate (step 3,
    // FloatOffset).
    T *data;
    qsizetype row; // elements per row
    int step;      // elements per pixel
    const int *offset;
};

// Bytes are rounded and clamped to 0..255, because the negative lobes of Lanczos overshoot near
// edges. Floats keep the raw value for the second pass.
template <class T>
inline void Store(T *p, float v)
{
    if constexpr (std::is_same_v<T, uchar>)
        *p = uchar(std::clamp(std::lround(v), 0L, 255L));
    else
        *p = v;
}

// Resamples along each row: input row y gives output row y. Each output pixel is the weighted sum
// of count taps, starting at the start pixel.
template <class In, class Out>
void PassH(Plane<const In> in, Plane<Out> out, int rows, int dstW, const Taps &t)
{
    for (int y = 0; y < rows; ++y) {
        const In *src = in.data + y * in.row;
        Out *dst = out.data + y * out.row;
        for (int x = 0; x < dstW; ++x) {
            float acc[3] = {0, 0, 0};
            const float *w = t.weight.data() + size_t(x) * size_t(t.stride);
            const In *p = src + qsizetype(t.start[size_t(x)]) * in.step;
            for (int k = 0, n = t.count[size_t(x)]; k < n; ++k, p += in.step) {
                acc[0] += w[k] * float(p[in.offset[0]]);
                acc[1] += w[k] * float(p[in.offset[1]]);
                acc[2] += w[k] * float(p[in.offset[2]]);
            }
            Out *q = dst + qsizetype(x) * out.step;
            for (int c = 0; c < 3; ++c)
                Store(q + out.offset[c], acc[c]);
        }
    }
}

// Resamples along each column. Whole source rows are added into a per-column accumulator one tap
// at a time, so memory is read row by row, not down columns.
template <class In, class Out>
void PassV(Plane<const In> in, Plane<Out> out, int cols, int dstH, const Taps &t)
{
    std::vector<float> acc(size_t(cols) * 3);
    for (int y = 0; y < dstH; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        const float *w = t.weight.data() + size_t(y) * size_t(t.stride);
        for (int k = 0, n = t.count[size_t(y)]; k < n; ++k) {
            const In *src = in.data + qsizetype(t.start[size_t(y)] + k) * in.row;
            const float wk = w[k];
            float *a = acc.data();
            for (int x = 0; x < cols; ++x, src += in.step, a += 3) {
                a[0] += wk * float(src[in.offset[0]]);
                a[1] += wk * float(src[in.offset[1]]);
                a[2] += wk * float(src[in.offset[2]]);
            }
        }
        Out *dst = out.data + y * out.row;
        const float *a = acc.data();
        for (int x = 0; x < cols; ++x, a += 3) {
            Out *q = dst + qsizetype(x) * out.step;
            for (int c = 0; c < 3; ++c)
                Store(q + out.offset[c], a[c]);
        }
    }
}

// The float intermediate holds three packed channels in order.
const int FloatOffset[3] = {0, 1, 2};

} // namespace

// A picture within both limits keeps its size. Otherwise the width becomes MaxArtWidth and the
// height scales by the same factor: a picture twice the maximum width gets half its height. That
// height is capped at MaxArtHeight and is at least 1, so a very wide strip does not end up with
// zero rows.
void StoredSize(int w, int h, int &outW, int &outH)
{
    if (w <= MaxArtWidth && h <= MaxArtHeight) {
        outW = w;
        outH = h;
        return;
    }
    outW = MaxArtWidth;
    outH = int(std::min<qint64>(qint64(h) * MaxArtWidth / w, MaxArtHeight));
    outH = std::max(outH, 1);
}

// The kind is judged by the file's first bytes, not its name. JPEGs go through libjpeg, with a
// byte limit and a pixel limit. CMYK JPEGs, PNGs and GIFs go through QImageReader, whose header
// size is checked before the full decode. On any failure out is cleared and the error text is set.
bool ReadPicture(const QString &file, QImage &out, QString *error)
{
    QString why;
    auto fail = [&](const QString &text) {
        why = text;
        if (error)
            *error = why;
        out = QImage();
        return false;
    };
    QString readError;
    const QString kind = ImageKind(file, readError);
    if (kind.isEmpty())
        return fail(QCoreApplication::translate("ArtCodec", "не удалось прочитать файл %1 (%2)").arg(file, readError));
    if (kind == QLatin1String(".jpg")) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QCoreApplication::translate("ArtCodec", "не удалось прочитать файл %1 (%2)").arg(file, f.errorString()));
        // Checked before readAll, so a huge file is never loaded into memory.
        if (f.size() > MaxPictureBytes)
            return fail(QCoreApplication::translate("ArtCodec", "файл слишком велик для картинки: %1 байт").arg(f.size()));
        const QByteArray bytes = f.readAll();
        char message[JMSG_LENGTH_MAX] = {0};
        int w = 0, h = 0;
        QImage img;
        switch (DecodeJpeg(reinterpret_cast<const unsigned char *>(bytes.constData()), (unsigned long)bytes.size(),
                           &img, message, &w, &h)) {
        case JpegOk:
            out = img;
            return true;
        case JpegTooLarge:
            return fail(TooLarge(w, h));
        case JpegFailed:
            return fail(QCoreApplication::translate("ArtCodec", "картинка JPEG повреждена (%1)").arg(QString::fromLocal8Bit(message)));
        case JpegOtherColours:
            break; // CMYK: Qt's reader converts it
        }
    } else if (kind != QLatin1String(".png") && kind != QLatin1String(".gif")) {
        return fail(QCoreApplication::translate("ArtCodec", "файл не является картинкой JPEG, PNG или GIF"));
    }
    // The format is the kind without its dot ("png", "gif", "jpg"). Deciding from content still
    // lets the reader correct a wrong hint.
    QImageReader reader(file, kind.mid(1).toLatin1());
    reader.setDecideFormatFromContent(true);
    // Without this header-only check, a small compressed file that declares huge dimensions would
    // be decoded in full before being rejected.
    const QSize size = reader.size(); // the header only
    if (!size.isValid())
        return fail(QCoreApplication::translate("ArtCodec", "картинка повреждена (%1)").arg(reader.errorString()));
    if (qint64(size.width()) * size.height() > MaxPicturePixels)
        return fail(TooLarge(size.width(), size.height()));
    QImage img;
    if (!reader.read(&img))
        return fail(QCoreApplication::translate("ArtCodec", "картинка повреждена (%1)").arg(reader.errorString()));
    // The libjpeg path already yields RGB32. Only the Qt path needs flattening, and there a null
    // result means the flattened copy could not be allocated.
    out = OnWhite(img);
    if (out.isNull())
        return fail(QCoreApplication::translate("ArtCodec", "не хватает памяти для картинки"));
    return true;
}

// Separable resampling: one pass along each axis, with a float intermediate so that rounding
// happens only once. Returns a null image if either image cannot be allocated.
QImage LanczosResize(const QImage &source, int width, int height)
{
    const QImage src = source.format() == QImage::Format_RGB32 ? source : OnWhite(source);
    QImage out(width, height, QImage::Format_RGB32);
    if (src.isNull() || out.isNull())
        return QImage();
    out.fill(Qt::white); // the unused fourth byte reads as opaque
    const int sw = src.width(), sh = src.height();
    const Taps tx = MakeTaps(sw, width), ty = MakeTaps(sh, height);
    const Plane<const uchar> in{src.constBits(), src.bytesPerLine(), 4, ChannelOffset};
    const Plane<uchar> dst{out.bits(), out.bytesPerLine(), 4, ChannelOffset};
    // The intermediate is whichever of the two orders keeps it smaller.
    if (qint64(sh) * width <= qint64(height) * sw) {
        // Compares the two possible intermediate sizes. For 1000×2000 → 500×500, horizontal first
        // needs 2000×500 and vertical first needs 500×1000, so the vertical pass runs first.
        std::vector<float> mid(size_t(sh) * size_t(width) * 3);
        PassH<uchar, float>(in, Plane<float>{mid.data(), qsizetype(width) * 3, 3, FloatOffset}, sh, width, tx);
        PassV<float, uchar>(Plane<const float>{mid.data(), qsizetype(width) * 3, 3, FloatOffset}, dst, width, height,
                            ty);
    } else {
        std::vector<float> mid(size_t(height) * size_t(sw) * 3);
        PassV<uchar, float>(in, Plane<float>{mid.data(), qsizetype(sw) * 3, 3, FloatOffset}, sw, height, ty);
        PassH<float, uchar>(Plane<const float>{mid.data(), qsizetype(sw) * 3, 3, FloatOffset}, dst, height, width,
                            tx);
    }
    return out;
}

// Returns the JPEG bytes, or an empty array when flattening or compression fails.
QByteArray EncodeJpeg(const QImage &picture, const JpegOptions &options)
{
    const QImage img = picture.format() == QImage::Format_RGB32 ? picture : OnWhite(picture);
    if (img.isNull())
        return QByteArray();
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {0};
    // The quality is kept in libjpeg's 1..100 range. Smoothing is either SmoothingFactor or off.
    const int quality = std::clamp(options.quality, 1, 100);
    const bool ok = CompressRgb32(&img, quality, options.smooth ? SmoothingFactor : 0, &buffer, &size, message);
    QByteArray bytes;
    if (ok && buffer)
        bytes = QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size));
    // The libjpeg buffer is freed in every case, including after a failure, once its bytes have
    // been copied.
    std::free(buffer);
    return bytes;
}

// Only the first four bytes decide the kind, and a shorter file gives ".unk". An empty result
// means the file could not be opened, and the reason is placed in error.
QString ImageKind(const QString &file, QString &error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return QString();
    }
    const QByteArray head = f.read(4);
    if (head.startsWith("GIF8"))
        return QStringLiteral(".gif");
    if (head.startsWith("\x89PNG"))
        return QStringLiteral(".png");
    if (head.startsWith("\xFF\xD8"))
        return QStringLiteral(".jpg");
    return QStringLiteral(".unk");
}
