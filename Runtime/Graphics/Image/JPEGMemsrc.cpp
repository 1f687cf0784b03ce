/*
 * Feeds libjpeg from one block of caller memory: jpeg_memory_src installs the callbacks and hands
 * over the whole range at once, so a refill is asked for only after the last byte.
 */
#include "Runtime/Graphics/Image/JPEGMemsrc.h"

#include <jerror.h>

namespace
{
struct MemorySourceManager
{
    // Must stay the first member: fill_input_buffer casts libjpeg's pointer to it back to the
    // whole struct.
    jpeg_source_mgr pub;
    JOCTET eoiBuffer[2]; // a faked end-of-image marker
};

void init_source(j_decompress_ptr) {}
void term_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr cinfo)
{
    MemorySourceManager* src = reinterpret_cast<MemorySourceManager*>(cinfo->src);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->eoiBuffer[0] = 0xFF;
    src->eoiBuffer[1] = JPEG_EOI;
    src->pub.next_input_byte = src->eoiBuffer;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    // Each refill supplies two bytes, so a skip of 10 with 4 left refills three times and ends
    // with the marker used up.
    while (count > long(src->bytes_in_buffer))
    {
        count -= long(src->bytes_in_buffer);
        fill_input_buffer(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= size_t(count);
}
} // namespace

void jpeg_memory_src(j_decompress_ptr cinfo, const unsigned char* data, size_t size)
{
    if (!cinfo->src)
        cinfo->src = static_cast<jpeg_source_mgr*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemorySourceManager)));
    jpeg_source_mgr* src = cinfo->src;
    src->init_source = init_source;
    src->fill_input_buffer = fill_input_buffer;
    src->skip_input_data = skip_input_data;
    src->resync_to_restart = jpeg_resync_to_restart;
    src->term_source = term_source;
    src->next_input_byte = data;
    src->bytes_in_buffer = size;
}
