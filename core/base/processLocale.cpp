/*
 * Takes the environment's locale and switches the character type to a UTF-8 one when the codeset
 * differs. Then it forces number formatting back to C.
 */
#include "core/base/processLocale.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>

void UseUtf8CharacterType() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
            std::setlocale(LC_CTYPE, "en_US.UTF-8");
    }
    std::setlocale(LC_NUMERIC, "C");
}
