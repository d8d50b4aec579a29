#pragma once
// The photographs the benchmarks write for themselves, encoded as a camera would (quality 90,
// libjpeg's default 4:2:0 for colour).

#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

// The JPEG bytes of a width x height picture of components channels (1 gray, 3 RGB), row y
// filled by fillRow(y, row) with width * components samples.
template <typename FillRow>
std::string EncodePhotoJpeg(int width, int height, int components, FillRow fillRow)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(width) * size_t(components));
    while (cinfo.next_scanline < cinfo.image_height) {
        fillRow(int(cinfo.next_scanline), row.data());
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char *>(buffer), size);
    std::free(buffer);
    jpeg_destroy_compress(&cinfo);
    return bytes;
}
