.pragma library

// The first item under `item` (itself included) whose objectName is `name`, searching visual
// children and, for pop-ups, their content.
function item(root, name) {
    if (!root)
        return null;
    if (root.objectName === name)
        return root;
    const children = root.children || [];
    for (let i = 0; i < children.length; ++i) {
        const found = item(children[i], name);
        if (found)
            return found;
    }
    if (root.contentItem && root.contentItem !== root && root.contentItem.parent !== root)
        return item(root.contentItem, name);
    return null;
}
