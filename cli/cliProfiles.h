#pragma once

#include "core/base/programInfo.h"

#include <QString>
#include <QStringList>

// The profile a join without --profile uses, chosen as the window chooses it
// when it opens: the position stored in Preferences.ini, or, when that names
// no profile, the first one. Empty when the Profiles folder holds none.
QString DefaultProfileName(const ProgramInfo& info);

// The profile asked for by name: the catalogue name as written, or else the
// one name that differs from it only in letter case. Gives the default when
// nothing is asked for.
struct ProfileChoice {
    QString name;
    QString error; // when no profile fits
};
ProfileChoice ChooseProfile(const ProgramInfo& info, const QString& asked);

// One line per profile, in catalogue order: "* " for the default or two
// blanks, the output type (".avi") padded to five characters, two blanks and
// the name, which comes last so that it may hold blanks.
QStringList ProfileListing(const ProgramInfo& info);
