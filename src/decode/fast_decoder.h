// The fast decoders of methods 1 to 4 with all their state in one object, so that
// one runs on the installer's own thread and others can decode ahead beside it.
// The same output, failures and final input position as the clear decoders,
// several times quicker. Built for the Linux host only.
#pragma once

#include <cstdint>
#include <memory>

#include "decode/decoder_io.h"
#include "decode/fast_input.h"
#include "decode/output_window.h"

namespace kel {

struct HuffmanFastState;

class FastDecoder {
 public:
  FastDecoder();
  ~FastDecoder();
  FastDecoder(const FastDecoder&) = delete;
  FastDecoder& operator=(const FastDecoder&) = delete;

  // Decodes one member of size packed bytes (methods 1 to 4) into sink. With a
  // ring, the member's history is the ring and the ring is left as the member
  // leaves it. Returns how many of the packed bytes the input took (the rest is
  // the member's compressed_left); throws DecodeFailure.
  uint32_t decode(uint16_t method, ByteSource& source, uint32_t size, int32_t original_size, OutputSink& sink,
                  uint8_t* ring);

  // When watching, used_history tells after a member whether it copied bytes from
  // before its own start (which only damaged members do).
  bool watch_history = false;
  bool used_history = false;

  FastInput in;
  OutputWindow window;
  std::unique_ptr<HuffmanFastState> huffman;
};

uint32_t decode_huffman_fast(FastDecoder& d, int32_t original_size);
uint32_t decode_method4_fast(FastDecoder& d, int32_t original_size);

}  // namespace kel
