/*
 * Declares the factory whose create returns caller-owned CommonDialog instances.
 */
#pragma once

#include "platform/CommonDialog.h"

namespace lumetick {

class QtCommonDialogFactory final : public CommonDialogFactory {
public:
    CommonDialog* create(QWidget* owner) override;
};

} // namespace lumetick
