// Writes the browser page's index.html from its template and the layout table:
//
//   make_page TEMPLATE OUTPUT
//
// (scripts/build-web.sh runs it when it builds the site.)

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "page_markup.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_page TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "make_page: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        const std::string page = melvanda::pageFromTemplate(text.str());
        std::ofstream out(argv[2], std::ios::binary);
        out << page;
        if (!out.flush()) {
            std::cerr << "make_page: cannot write " << argv[2] << "\n";
            return 1;
        }
    } catch (const std::invalid_argument& error) {
        std::cerr << "make_page: " << argv[1] << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
