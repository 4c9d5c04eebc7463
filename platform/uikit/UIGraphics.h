#pragma once
// The current drawing context of the main thread, a stack. UIGraphicsBeginImageContext...
// pushes a new bitmap context (transparent, or opaque black, `scale` pixels per point; a
// scale of 0 is the main screen's) and UIGraphicsEndImageContext ends the innermost one; a
// size that cannot be a bitmap (empty, not finite, too large) still pushes an entry, with no
// context, so that begin and end stay paired and the current context reads null meanwhile.
// UIGraphicsPushContext/PopContext make a context that the caller keeps current for a while.
#include <runtime/Ref.h>

#include "CGContext.h"

class UIImage;

void UIGraphicsBeginImageContext(CGSize size);
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
// The innermost context, or null.
CGContextRef UIGraphicsGetCurrentContext();
// A copy of the innermost image context's pixels at its scale; nil when the innermost entry
// is not a bitmap context. Later drawing into the context does not reach the image.
rt::Ref<UIImage> UIGraphicsGetImageFromCurrentImageContext();
// Ends the innermost entry if it was begun as an image context; otherwise does nothing.
void UIGraphicsEndImageContext();

// Makes `context` (owned by the caller, who keeps it alive until the pop) current.
void UIGraphicsPushContext(CGContextRef context);
// Ends the innermost entry if it was pushed; otherwise does nothing.
void UIGraphicsPopContext();
