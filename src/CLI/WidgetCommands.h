#pragma once

#include "CLI/BraskCLI.h"
#include "Custom/CommandRunner.h"
#include "Custom/WidgetContent.h"
#include "Custom/WidgetLive.h"
#include "Custom/WidgetManifest.h"

#include <QJsonObject>

// The widget commands of `brask`: they work on the same folders, with the same manifest
// reader, script runner and output parser as the notch.
namespace BraskCLI {

int newWidget(const Args& args); // new <name> [--title T] [--icon S] [--refresh 1m] [--force]
int listWidgets(const Args& args); // list|ls [--json]
int removeWidget(const Args& args); // rm|remove <name>
int run(const Args& args); // run <name> [--json] [--action ID] [--item ID]
int validate(const Args& args); // validate|check <name> [--json]

// The view a parsed output renders as, as plain JSON (stacks recursively).
QJsonObject describe(const WidgetContent& content);
QJsonObject describeLive(const WidgetLive& live);

// One timed run of a widget folder, keyed by its folder name, through the app's runner.
CommandRunner::Timed timedRun(const QString& dir, const WidgetManifest& manifest, double timeout,
                              const QMap<QString, QString>& extraEnv = {});

} // namespace BraskCLI
