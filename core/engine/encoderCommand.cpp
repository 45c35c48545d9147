/*
 * Builds each encoder command in two forms from the same inputs in one pass, so the display text
 * and the argument list cannot drift apart. Conversion runs also get an environment carrying their
 * join's options.
 */
#include "core/engine/encoderCommand.h"

namespace {

QString quoted(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}

} // namespace

QStringList SplitOptions(const QString& options) {
    return options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

EncoderCommand ConversionCommand(const QString& inputFile, const QString& intermediateFile,
                                 const QString& frameSize) {
    // The frame size follows "scale=" directly, so "640:480" becomes the single argument
    // "scale=640:480" after splitting.
    const QString options = QLatin1String(ConversionOptions) + frameSize;
    EncoderCommand command;
    command.text = QLatin1Char(' ') + quoted(inputFile) + QStringLiteral(" -o ") +
                   quoted(intermediateFile) + options;
    command.arguments << inputFile << QStringLiteral("-o") << intermediateFile
                      << SplitOptions(options);
    return command;
}

EncoderCommand JoinCommand(const QStringList& intermediateFiles, const QString& outputFile,
                           const QString& options) {
    EncoderCommand command;
    for (const QString& file : intermediateFiles) {
        command.text += QLatin1Char(' ') + quoted(file);
        command.arguments << file;
    }
    // Options are split only at blanks, so a value that itself contains a blank becomes two
    // arguments.
    command.text += QStringLiteral(" -o ") + quoted(outputFile) + QLatin1Char(' ') + options;
    command.arguments << QStringLiteral("-o") << outputFile << SplitOptions(options);
    return command;
}

QProcessEnvironment ConversionEnvironment(const QString& joinOptions) {
    // Starts empty on purpose: EncoderRun::start merges these variables into the system
    // environment, and does so only when this one is not empty.
    QProcessEnvironment environment;
    environment.insert(QLatin1String(JoinHintVariable), joinOptions);
    return environment;
}
