/*
 * Picks the profile a command-line job uses and lists the profiles for --list-profiles. Each
 * function reads the catalogue from the Profiles folder again. ChooseProfile and ProfileListing
 * both go through DefaultProfileName, so the starred line of the listing is the profile a join
 * without a name would use.
 */
#include "cli/cliProfiles.h"

#include "core/profiles/encodingChoices.h"
#include "core/profiles/profileCatalogue.h"
#include "core/shell/preferencesFile.h"

QString DefaultProfileName(const ProgramInfo& info) {
    const QStringList catalogue = ProfileCatalogue(info.profilesDir);
    // A stored position outside the catalogue falls back to the first entry, for example a
    // negative one or 5 when only 3 profiles remain; value(0) gives an empty name when the
    // catalogue is empty.
    const int stored = ReadMainPreferences(info).profile;
    if (stored >= 0 && stored < catalogue.size())
        return catalogue[stored];
    return catalogue.value(0);
}

ProfileChoice ChooseProfile(const ProgramInfo& info, const QString& asked) {
    if (asked.isEmpty()) {
        const QString name = DefaultProfileName(info);
        if (name.isEmpty())
            return {QString(), QStringLiteral("no profile found in %1").arg(info.profilesDir)};
        return {name, QString()};
    }
    const QStringList catalogue = ProfileCatalogue(info.profilesDir);
    if (catalogue.contains(asked))
        return {asked, QString()};
    // An exact match has already returned; a case-insensitive match counts only when it is unique,
    // so with "Divx" and "DIVX" both present, asking for "divx" is an error rather than a guess.
    QStringList alike;
    for (const QString& name : catalogue)
        if (name.compare(asked, Qt::CaseInsensitive) == 0)
            alike << name;
    if (alike.size() == 1)
        return {alike.first(), QString()};
    return {QString(), QStringLiteral("no profile named \"%1\" (see --list-profiles)").arg(asked)};
}

QStringList ProfileListing(const ProgramInfo& info) {
    const QString chosen = DefaultProfileName(info);
    QStringList lines;
    for (const QString& name : ProfileCatalogue(info.profilesDir)) {
        EncodingChoices choices;
        choices.loadProfile(ProfilePathFor(info.profilesDir, name));
        lines << (name == chosen ? QStringLiteral("* ") : QStringLiteral("  ")) +
                     choices.outputExt.leftJustified(5) + QStringLiteral("  ") + name;
    }
    return lines;
}
