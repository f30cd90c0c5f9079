#pragma once

// The screenshot editor's window as the app builds it, from its QML over a document of the
// test's own, in an engine of its own.

#include "Editor/EditorControls.h"
#include "Editor/EditorKeys.h"
#include "Editor/ShotDocument.h"
#include "Notch/NotchModel.h"
#include "Notch/SymbolImageProvider.h"
#include "Support/Defaults.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewSingletons.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

struct EditorWindowRig {
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<ShotDocument> doc;
    std::unique_ptr<EditorControls> controls;
    std::unique_ptr<EditorKeys> keys;
    std::unique_ptr<NotchModel> model;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;

    // Builds the window afresh, not yet shown, over a new document on settings of its own;
    // null when the window couldn't be made.
    QQuickWindow* make()
    {
        close();
        model.reset();
        keys.reset();
        controls.reset();
        doc.reset();
        defaults = std::make_unique<Defaults>(dir.filePath(QUuid::createUuid().toString() + QStringLiteral(".json")));
        doc = std::make_unique<ShotDocument>(*defaults, ShotDocument::Options{});
        controls = std::make_unique<EditorControls>(*doc);
        keys = std::make_unique<EditorKeys>(*doc);
        model = std::make_unique<NotchModel>(Defaults::shared());
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        ViewSingletons::provide(*engine, doc.get());
        ViewSingletons::provide(*engine, controls.get());
        ViewSingletons::provide(*engine, keys.get());
        ViewSingletons::provide(*engine, model.get());
        QQmlComponent component(engine.get(), OffscreenRenderer::view(QStringLiteral("EditorWindow")));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!window) {
            qWarning() << component.errors();
            return nullptr;
        }
        window->setObjectName(QStringLiteral("editor"));
        return window.get();
    }

    // The window and its engine go before the document they show.
    void close()
    {
        window.reset();
        engine.reset();
    }
};
