#include "page/route.h"

#include "page/homepage/ipset.h"
#include "page/homepage/netcardinfo.h"
#include "page/homepage/searchpage.h"
#include "page/homepage/todoedit.h"
#include "page/layout/router.h"

void registerRoutes()
{
    Router& router = Router::instance();
    router.registerPage(
        QStringLiteral("/ipset"), [](const QVariant&) -> QWidget* { return new IpSetWindow; });
    router.registerPage(
        QStringLiteral("/netcardinfo"), [](const QVariant&) -> QWidget* { return new NetCardinfoWindow; });
    router.registerPage(QStringLiteral("/networktestpage"),
        [](const QVariant&) -> QWidget* { return new NetCardinfoWindow; });
    router.registerPage(QStringLiteral("/searchpage"),
        [](const QVariant& text) -> QWidget* { return new SearchPage(text.toString()); });
    router.registerPage(QStringLiteral("/todoedit"),
        [](const QVariant& note) -> QWidget* { return new TodoEditPage(note.toMap()); });
}
