/*
 * Renders a default-constructed input and expects an uncancelled drop that has samples.
 */
#include "render/OfflineRenderer.h"

#include <gtest/gtest.h>

TEST (RenderSmoke, EmptyInputRenders)
{
    pk::drop::RenderInput input;
    const auto out = pk::drop::renderDrop (input);
    EXPECT_FALSE (out.cancelled);
    EXPECT_FALSE (out.left.empty());
}
