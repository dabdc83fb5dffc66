#pragma once

// The fast Fourier transform the spectra of the sound are taken with: the struck chord's
// partials, and the tests' measure of a key sound's pitch.

#include <complex>
#include <vector>

namespace melvanda {

// Transforms `a` in place, radix 2; its size must be a power of two.
void fft(std::vector<std::complex<double>>& a);

}  // namespace melvanda
