#pragma once

#include "Support/Failure.h"

#include <QString>

#include <functional>
#include <optional>

// Audio work: conversion to M4A, WAV (16-bit little-endian) or AIFF (16-bit big-endian) at the
// source's rate and channels, and trimming to M4A.
namespace AudioOps {

enum class Format { M4A,
                    WAV,
                    AIFF };

QString raw(Format format); // "M4A", "WAV", "AIFF"
std::optional<Format> formatFromRaw(const QString& raw);

using Progress = std::function<void(double fraction)>;

Result<QString> convert(const QString& path, Format format, const Progress& progress = {});
Result<QString> trim(const QString& path, double start, double end, const Progress& progress = {});
bool isAudio(const QString& path);

} // namespace AudioOps
