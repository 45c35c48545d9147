#pragma once

// Sets the C library's locale for a Corvane program at start-up: the user's
// locale with a UTF-8 character type, and numbers always with a point.
// libmediainfo converts file names with the C library's character type, so a
// process started in the C locale could not open non-ASCII names.
void UseUtf8CharacterType();
