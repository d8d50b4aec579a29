#include "picture/JpegBitmap.h"

#include "picture/PictureError.h"
#include "picture/PictureFile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QFile>

#include <jpeglib.h>
// The warning codes below need the configuration that jpeglib.h reads first.
#include <jerror.h>

// This is the one file that calls libjpeg. The library reports a fatal error through a longjmp,
// so the functions that call it (Start, ReadRows) hold no C++ object that a jump could skip: the
// image and the row table belong to Decode, which only looks at the outcome.

namespace {

// Kinds of libjpeg warning that mean the picture data is damaged: a picture decoded past one of
// them would be partly gray or garbled, so it is refused like an error.
bool IsDamage(int msgCode)
{
    switch (msgCode) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
        return true;
    default:
        return false;
    }
}

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ExitOnError(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int msgLevel)
{
    // Level -1 is a warning about the data; higher levels are trace messages, never shown.
    if (msgLevel == -1) {
        cinfo->err->num_warnings++;
        if (IsDamage(cinfo->err->msg_code)) {
            ExitOnError(cinfo);
        }
    }
}

void OutputNothing(j_common_ptr) {}

enum class Outcome { Done, Failed, Cmyk };

struct Frame {
    int width = 0;
    int height = 0;
    bool gray = false;
    int colors = 0;
    JSAMPLE grays[256] = {};
};

Outcome Start(jpeg_decompress_struct *cinfo, ErrorManager *err, const unsigned char *data,
              unsigned long size, Frame *frame)
{
    if (setjmp(err->jump)) {
        return Outcome::Failed;
    }
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, size);
    jpeg_read_header(cinfo, TRUE);

    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
        return Outcome::Cmyk;
    }
    frame->gray = cinfo->jpeg_color_space == JCS_GRAYSCALE;
    frame->width = static_cast<int>(cinfo->image_width);
    frame->height = static_cast<int>(cinfo->image_height);
    if (static_cast<long long>(cinfo->image_width) * cinfo->image_height > kMaxPicturePixels) {
        return Outcome::Done; // Decode refuses it before any pixel memory is taken
    }

    cinfo->scale_num = 1;
    cinfo->scale_denom = 1;
    cinfo->do_block_smoothing = TRUE;
    cinfo->dct_method = JDCT_ISLOW;
    cinfo->buffered_image = FALSE;
    if (frame->gray) {
        // A grayscale file becomes 236 grays in a palette; the quantizer's other settings
        // (dithering and so on) stay at the library's defaults.
        cinfo->out_color_space = JCS_GRAYSCALE;
        cinfo->quantize_colors = TRUE;
        cinfo->desired_number_of_colors = 236;
    } else {
        cinfo->out_color_space = JCS_RGB;
        cinfo->quantize_colors = FALSE;
    }
    jpeg_start_decompress(cinfo);

    frame->width = static_cast<int>(cinfo->output_width);
    frame->height = static_cast<int>(cinfo->output_height);
    if (frame->gray) {
        frame->colors = std::min(cinfo->actual_number_of_colors, 256);
        for (int i = 0; i < frame->colors; ++i) {
            frame->grays[i] = cinfo->colormap[0][i];
        }
    }
    return Outcome::Done;
}

Outcome ReadRows(jpeg_decompress_struct *cinfo, ErrorManager *err, JSAMPROW *rows)
{
    if (setjmp(err->jump)) {
        return Outcome::Failed;
    }
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION at = cinfo->output_scanline;
        jpeg_read_scanlines(cinfo, rows + at, cinfo->output_height - at);
    }
    jpeg_finish_decompress(cinfo);
    return Outcome::Done;
}

// Frees whatever libjpeg holds, also after a failure half way.
class DecompressGuard {
public:
    explicit DecompressGuard(jpeg_decompress_struct *cinfo) : cinfo_(cinfo) {}
    ~DecompressGuard() { jpeg_destroy_decompress(cinfo_); }
    DecompressGuard(const DecompressGuard &) = delete;
    DecompressGuard &operator=(const DecompressGuard &) = delete;

private:
    jpeg_decompress_struct *cinfo_;
};

std::string QuotedPath(const std::string &path)
{
    return "\"" + path + "\"";
}

} // namespace

void JpegBitmap::Decode(const std::string &path)
{
    RefuseSpecialFile(path);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw PictureError("Cannot open the picture " + QuotedPath(path) + ": " +
                           file.errorString().toStdString() + ".");
    }
    // A regular file is mapped rather than copied: its pages come from the page cache as the
    // decoder reaches them, with no second copy of the file to touch.
    QByteArray data;
    const unsigned char *bytes = nullptr;
    qint64 size = file.size();
    if (size > 0) {
        bytes = file.map(0, size);
    }
    if (bytes == nullptr) {
        data = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            throw PictureError("Cannot read the picture " + QuotedPath(path) + ": " +
                               file.errorString().toStdString() + ".");
        }
        bytes = reinterpret_cast<const unsigned char *>(data.constData());
        size = data.size();
    }
    const std::string failed = "Cannot load the JPEG picture " + QuotedPath(path) + ": ";

    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    ErrorManager err;
    std::memset(&err, 0, sizeof err);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ExitOnError;
    err.pub.emit_message = EmitMessage;
    err.pub.output_message = OutputNothing;
    DecompressGuard guard(&cinfo);

    Frame frame;
    const Outcome started = Start(&cinfo, &err, bytes, static_cast<unsigned long>(size), &frame);
    if (started == Outcome::Failed) {
        throw PictureError(failed + err.message + ".");
    }
    if (started == Outcome::Cmyk) {
        throw PictureError(failed + "CMYK pictures are not supported; save it as an RGB or "
                                    "grayscale JPEG first.");
    }
    if (static_cast<long long>(frame.width) * frame.height > kMaxPicturePixels) {
        throw PictureError(failed + "it is " + std::to_string(frame.width) + " x " +
                           std::to_string(frame.height) +
                           " pixels, larger than the 100 megapixels Carvemark can hold.");
    }

    QImage image(frame.width, frame.height,
                 frame.gray ? QImage::Format_Indexed8 : QImage::Format_RGB888);
    if (image.isNull()) {
        throw PictureError(failed + "not enough memory for " + std::to_string(frame.width) + " x " +
                           std::to_string(frame.height) + " pixels.");
    }
    if (frame.gray) {
        QList<QRgb> table;
        for (int i = 0; i < frame.colors; ++i) {
            table.append(qRgb(frame.grays[i], frame.grays[i], frame.grays[i]));
        }
        image.setColorTable(table);
    }
    std::vector<JSAMPROW> rows(static_cast<std::size_t>(frame.height));
    for (int y = 0; y < frame.height; ++y) {
        rows[y] = image.scanLine(y);
    }
    if (ReadRows(&cinfo, &err, rows.data()) == Outcome::Failed) {
        throw PictureError(failed + err.message + ".");
    }
    image_ = std::move(image);
}
