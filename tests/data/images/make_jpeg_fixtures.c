/* Writes the JPEG fixtures of this folder with libjpeg (Debian libjpeg62-turbo-dev):
 *   cc make_jpeg_fixtures.c -ljpeg -o /tmp/make_jpeg && /tmp/make_jpeg
 * truncated.jpg: a 16x64 baseline picture whose rows 0..15 are red, 16..31 green, the
 *   rest blue, cut after 80% of its picture data (the bytes after the start-of-scan
 *   marker; no end marker).
 * cmyk.jpg: a 16x16 CMYK picture stored inverted, as Adobe's writers store it (the
 *   Adobe marker libjpeg writes says so): quadrants cyan, black, white and red. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

static void write_file(const char *name, unsigned char *data, unsigned long size)
{
    FILE *f = fopen(name, "wb");
    fwrite(data, 1, size, f);
    fclose(f);
}

static void encode(J_COLOR_SPACE space, int components, int width, int height, const unsigned char *pixels,
                   unsigned char **out, unsigned long *size)
{
    struct jpeg_compress_struct info;
    struct jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = (JSAMPROW)(pixels + info.next_scanline * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
}

int main(void)
{
    unsigned char rgb[16 * 64 * 3], cmyk[16 * 16 * 4];
    unsigned char *out = NULL;
    unsigned long size = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 16; ++x) {
            unsigned char *p = rgb + (y * 16 + x) * 3;
            p[0] = y < 16 ? 255 : 0;
            p[1] = y >= 16 && y < 32 ? 255 : 0;
            p[2] = y >= 32 ? 255 : 0;
        }
    encode(JCS_RGB, 3, 16, 64, rgb, &out, &size);
    unsigned long scan = 0;
    while (scan + 1 < size && !(out[scan] == 0xFF && out[scan + 1] == 0xDA))
        ++scan;
    write_file("truncated.jpg", out, scan + (size - scan) * 8 / 10);
    free(out);

    /* ink amounts C, M, Y, K per quadrant: cyan, black, white (no ink), red (M + Y) */
    static const unsigned char ink[4][4] = {{255, 0, 0, 0}, {0, 0, 0, 255}, {0, 0, 0, 0}, {0, 255, 255, 0}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 4; ++c)
                cmyk[(y * 16 + x) * 4 + c] = (unsigned char)(255 - ink[(y / 8) * 2 + x / 8][c]);
    out = NULL;
    size = 0;
    encode(JCS_CMYK, 4, 16, 16, cmyk, &out, &size);
    write_file("cmyk.jpg", out, size);
    free(out);
    return 0;
}
