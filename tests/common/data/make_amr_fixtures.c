/* Writes the AMR test files of this folder with the opencore-amrnb encoder:
 *   cc make_amr_fixtures.c -lopencore-amrnb -lm -o /tmp/make_amr && /tmp/make_amr
 * tone_mr122.amr: 50 frames (1 s) of a 440 Hz tone at 12.2 kbit/s.
 * dtx_modes.amr:  60 frames: the tone at 12.2, 4.75 and 7.95 kbit/s (10 frames each), then
 *                 30 frames of silence with discontinuous transmission, which the encoder
 *                 writes as comfort-noise (SID) and no-data frames. */
#include <math.h>
#include <stdio.h>

#include <opencore-amrnb/interf_enc.h>

static void Tone(short* samples, int frame, int amplitude) {
  for (int i = 0; i < 160; ++i)
    samples[i] = (short)(amplitude * sin(2 * M_PI * 440 * (frame * 160 + i) / 8000.0));
}

static int Write(const char* path, int dtx, int frames, const enum Mode* modes, int toneFrames) {
  FILE* file = fopen(path, "wb");
  if (!file) return 1;
  fwrite("#!AMR\n", 1, 6, file);
  void* encoder = Encoder_Interface_init(dtx);
  unsigned char out[64];
  short samples[160];
  for (int frame = 0; frame < frames; ++frame) {
    Tone(samples, frame, frame < toneFrames ? 8000 : 0);
    int size = Encoder_Interface_Encode(encoder, modes[frame], samples, out, 0);
    fwrite(out, 1, (size_t)size, file);
  }
  Encoder_Interface_exit(encoder);
  return fclose(file);
}

int main(void) {
  enum Mode modes[60];
  for (int i = 0; i < 60; ++i) modes[i] = MR122;
  if (Write("tone_mr122.amr", 0, 50, modes, 50) != 0) return 1;
  for (int i = 10; i < 20; ++i) modes[i] = MR475;
  for (int i = 20; i < 30; ++i) modes[i] = MR795;
  return Write("dtx_modes.amr", 1, 60, modes, 30);
}
