#pragma once

#include <QByteArray>

class QSvgRenderer;

// The Mac's icon file (.icns) for a scalable icon: one PNG for each size the system asks
// for, from 16 points to 512 points at twice the resolution.
QByteArray renderIcns(QSvgRenderer& svg);
