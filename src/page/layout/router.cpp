#include "page/layout/router.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

Layer::Layer(QWidget* host)
    : QWidget(host)
{
    setAttribute(Qt::WA_StyledBackground);
}

void Layer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        escape();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Layer::escape()
{
    for (auto* button : findChildren<QAbstractButton*>()) {
        if (button->property("pageBack").toBool() && button->isVisible() && button->isEnabled()) {
            button->click();
            return;
        }
    }
}

Layer* Layer::of(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* layer = qobject_cast<Layer*>(w)) {
            return layer;
        }
    }
    return nullptr;
}

bool Layer::focusNextPrevChild(bool next)
{
    QWidget* current = QApplication::focusWidget();
    QWidget* start = current && isAncestorOf(current) ? current : this;
    for (QWidget* w = next ? start->nextInFocusChain() : start->previousInFocusChain(); w != start;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // Nothing else on the layer takes the focus: it stays where it is.
    return true;
}

Router& Router::instance()
{
    static Router router;
    return router;
}

void Router::setHost(QWidget* host)
{
    if (m_host) {
        m_host->removeEventFilter(this);
    }
    m_host = host;
    if (m_host) {
        m_host->installEventFilter(this);
    }
}

void Router::registerPage(const QString& name, PageFactory factory)
{
    m_pages.insert(name, std::move(factory));
}

QCoro::Task<void> Router::push(QString name, QVariant argument)
{
    auto it = m_pages.constFind(name);
    if (it == m_pages.constEnd() || !m_host) {
        co_return;
    }
    auto* layer = new Layer(m_host);
    layer->setObjectName(QStringLiteral("pageBackground"));
    auto* layout = new QVBoxLayout(layer);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* page = (*it)(argument);
    page->setParent(layer);
    layout->addWidget(page);
    QPointer<Layer> guard(layer);
    pushLayer(layer);
    if (guard) {
        co_await qCoro(layer, &Layer::closed);
    }
}

void Router::pushLayer(Layer* layer)
{
    if (!m_host) {
        delete layer;
        return;
    }
    layer->setParent(m_host);
    layer->setGeometry(m_host->rect());
    layer->returnFocus = QApplication::focusWidget();
    m_layers.append(layer);
    layer->show();
    layer->raise();
    layer->setFocus();
}

void Router::back()
{
    while (!m_layers.isEmpty() && !m_layers.last()) {
        m_layers.removeLast();
    }
    if (!m_layers.isEmpty()) {
        close(m_layers.last());
    }
}

void Router::close(Layer* layer)
{
    const qsizetype at = layer ? m_layers.indexOf(layer) : -1;
    if (at < 0) {
        return;
    }
    const bool wasTop = at == m_layers.size() - 1;
    m_layers.removeAt(at);
    QPointer<Layer> guard(layer);
    const QPointer<QWidget> returnFocus = layer->returnFocus;
    // A layer above that would give the focus back into this one gives it where this one would.
    for (qsizetype i = at; i < m_layers.size(); ++i) {
        Layer* above = m_layers[i];
        if (above && above->returnFocus
            && (above->returnFocus == layer || layer->isAncestorOf(above->returnFocus))) {
            above->returnFocus = returnFocus;
        }
    }
    layer->hide();
    // The focus goes back where it was only when the layer closed was the one it was on; under a
    // layer that stays open it stays where it is.
    if (wasTop && returnFocus && returnFocus->isVisible()) {
        returnFocus->setFocus(Qt::OtherFocusReason);
    }
    Q_EMIT layer->closed();
    if (guard) {
        guard->deleteLater();
    }
}

void Router::reset()
{
    for (const auto& layer : std::as_const(m_layers)) {
        if (layer) {
            layer->deleteLater();
        }
    }
    m_layers.clear();
    setHost(nullptr);
}

bool Router::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        for (const auto& layer : std::as_const(m_layers)) {
            if (layer) {
                layer->setGeometry(m_host->rect());
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
