#include "decode/decoder_choice.h"

#include "decode/huffman.h"
#include "decode/huffman_fast.h"
#include "decode/method4.h"
#include "decode/method4_fast.h"

namespace kel {

bool g_fast_decoders = true;

void decode_member(uint16_t method, int32_t original_size) {
  if (method == 4) {
    if (g_fast_decoders) decode_method4_fast(original_size);
    else decode_method4(original_size);
  } else {
    if (g_fast_decoders) decode_huffman_fast(original_size);
    else decode_huffman(original_size);
  }
}

}  // namespace kel
