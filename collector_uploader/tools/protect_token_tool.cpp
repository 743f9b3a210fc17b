// Stands in for the pairing step in the end-to-end tests under Wine: reads an
// access token from standard input and writes the value of the device
// configuration's token_dpapi, protected for the user running it, to
// standard output.
#include <exception>
#include <iostream>
#include <iterator>
#include <string>

#include "collector_uploader/token_protection.h"

int main() {
  try {
    std::string token(std::istreambuf_iterator<char>(std::cin), {});
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
    std::cout << collector_uploader::protect_token(token) << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
